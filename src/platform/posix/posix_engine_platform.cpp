#include "platform/posix/posix_engine_platform.h"

#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/hour_form.h"

namespace drellow {

PosixEnginePlatform::PosixEnginePlatform(std::string program) : program_(std::move(program)) {
  // The user's LC_TIME, without changing the process's own locale.
  if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr))) {
    twelveHour_ = TwelveHourPosixFormat(nl_langinfo_l(T_FMT, user));
    freelocale(user);
  }
}

WallTime PosixEnginePlatform::LocalTime() {
  if (FixedTime) return WallTime{FixedTime->first, FixedTime->second, twelveHour_};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return WallTime{0, 0, twelveHour_};
  return WallTime{local.tm_hour, local.tm_min, twelveHour_};
}

void PosixEnginePlatform::SetCurrentThreadPriority(ThreadPriority priority) {
  // The pacing thread only sleeps and asks: at idle priority it waits behind everything else, as
  // the saver's does on Windows.
  if (priority != ThreadPriority::Idle) return;
  sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

std::uint32_t PosixEnginePlatform::MillisecondsOfDay() {
  if (SeedTime) return *SeedTime;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint32_t>((now.tv_sec % 86400) * 1000 + now.tv_nsec / 1000000);
}

void PosixEnginePlatform::Fatal(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), message.c_str());
  // From the pacing thread: nothing else may run on, and the display's connection is the loop's.
  _exit(1);
}

}  // namespace drellow
