// The tools' default number of threads: the processors the process may use, at most eight,
// half of that when the load average leaves no processor idle, never none.
#include "app/cli_args.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(DefaultJobs, ProcessorsCapAndLoad) {
  struct Case {
    int Usable, Online;
    double Load;
    int Jobs;
  } const kCases[] = {
      {15, 15, 0.0, 8},  // an idle machine: the cap
      {4, 15, 0.0, 4},   // the processors this process may run on, not the machine's
      {1, 15, 0.0, 1},   {15, 15, 13.0, 8},  // 2 idle: not busy yet
      {15, 15, 14.0, 8},                     // 1 idle
      {15, 15, 14.1, 4},                     // 0.9 idle: busy, half of the cap
      {15, 15, 40.0, 4},                     // overloaded: still half
      {3, 15, 14.5, 2},                      // half of three, rounded up
      {1, 15, 20.0, 1},                      // one stays one
      {4, 64, 60.2, 4},                      // a large machine with processors idle
      {4, 64, 63.5, 2},  {15, 15, -1.0, 8},  // no load average known: the processors alone
      {0, 0, -1.0, 1},                       // nothing known at all
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(cli::DefaultJobs(c.Usable, c.Online, c.Load), c.Jobs)
        << c.Usable << " usable of " << c.Online << ", load " << c.Load;
  }
}

TEST(DefaultJobs, ThisMachineWithinTheProcessorsAllowed) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int jobs = cli::DefaultJobs();
  EXPECT_GE(jobs, 1);
  EXPECT_LE(jobs, cli::kMaxDefaultJobs);
  EXPECT_LE(jobs, CPU_COUNT(&set));
}

}  // namespace
