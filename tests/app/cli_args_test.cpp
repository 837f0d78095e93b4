// The tools' default number of threads: the processors the process may use, at most eight,
// fewer when the load average leaves fewer idle, never below half of that, never none.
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
      {1, 15, 0.0, 1},   {15, 15, 6.6, 8},  // 8.4 idle
      {15, 15, 7.6, 7},                     // 7.4 idle
      {15, 15, 9.6, 5},                     // 5.4 idle
      {15, 15, 10.5, 5},                    // 4.5 idle: rounded to the nearer
      {15, 15, 12.0, 4},                    // 3 idle: half of the cap, no fewer
      {15, 15, 40.0, 4},                    // overloaded: still half
      {3, 15, 14.0, 2},                     // half of three, rounded up
      {2, 64, 63.0, 1},                     // half of two
      {2, 64, 60.2, 2},   // a busy large machine still has the two processors allowed
      {15, 15, -1.0, 8},  // no load average known: the processors alone
      {0, 0, -1.0, 1},    // nothing known at all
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
