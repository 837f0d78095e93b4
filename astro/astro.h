// The astronomical engine in one include.
#pragma once

#include "astro/angles.h"
#include "astro/ephemeris.h"
#include "astro/moon.h"
#include "astro/planets.h"
#include "astro/time.h"
