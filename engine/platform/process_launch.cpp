// LaunchDetached: fork twice and exec, reporting exec failure through a pipe.
#include "engine/platform/process_launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
  // Everything the child needs is prepared before fork: between fork and exec
  // only async-signal-safe calls are allowed (the game has other threads).
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The write end closes on a successful exec; a failed one writes its errno.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process exits at once so the launched program is adopted by
    // init and never lingers as our zombie.
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        int code = errno;
        [[maybe_unused]] ssize_t ignored = ::write(report[1], &code, sizeof code);
      }
      ::_exit(0);
    }
    ::setsid();
    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      if (devNull != STDIN_FILENO) ::close(devNull);
    }
    ::execvp(argv[0], argv.data());
    int code = errno;
    [[maybe_unused]] ssize_t ignored = ::write(report[1], &code, sizeof code);
    ::_exit(127);
  }

  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &code, sizeof code);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    if (error) *error = "cannot run '" + program + "': " + std::strerror(code);
    return false;
  }
  return true;
}

}  // namespace engine
