/* Reference positions for the accuracy report: apparent geocentric right ascension
 * and declination (true equator and equinox of date) from the Swiss Ephemeris with
 * its DE431-based files. Reads UT Julian days on standard input, one a line; writes
 * "jd,body,ra_degrees,dec_degrees" lines. */
#include <stdio.h>
#include <swephexp.h>

int main(void) {
  static const struct { int ipl; const char *name; } bodies[] = {
      {SE_SUN, "Sun"},         {SE_MOON, "Moon"},     {SE_MERCURY, "Mercury"}, {SE_VENUS, "Venus"},
      {SE_MARS, "Mars"},       {SE_JUPITER, "Jupiter"}, {SE_SATURN, "Saturn"}, {SE_URANUS, "Uranus"},
      {SE_NEPTUNE, "Neptune"}, {SE_PLUTO, "Pluto"}};
  char serr[AS_MAXCH];
  double jd;
  swe_set_ephe_path("/usr/share/libswe/ephe");
  while (scanf("%lf", &jd) == 1) {
    for (unsigned b = 0; b < sizeof bodies / sizeof bodies[0]; b++) {
      double xx[6];
      int rc = swe_calc_ut(jd, bodies[b].ipl, SEFLG_SWIEPH | SEFLG_EQUATORIAL, xx, serr);
      if (rc < 0 || !(rc & SEFLG_SWIEPH)) {
        fprintf(stderr, "swe_reference: %s at %.6f: %s\n", bodies[b].name, jd, serr);
        return 1;
      }
      printf("%.8f,%s,%.10f,%.10f\n", jd, bodies[b].name, xx[0], xx[1]);
    }
  }
  swe_close();
  return 0;
}
