// Preloaded into a program under test (LD_PRELOAD) in place of the C
// library's pthread_create, to start it where the system gives it only so
// many threads, as a process limit or low memory does:
//   ORVANTA_TEST_THREADS_GIVEN=N   the first N thread starts succeed, every
//                                  later one fails with EAGAIN;
//   ORVANTA_TEST_THREAD_LOG=PATH   a line is appended to PATH for every
//                                  start asked for, so that a run without a
//                                  limit counts the threads the program starts.
// Built without the sanitizers: it only forwards to the next pthread_create
// (the sanitizer runtime's, in those builds).

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using StartFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> g_starts{0};

// A program the tested one starts in turn (a shell, a browser) is not limited.
__attribute__((constructor)) void ForgetThePreloadForChildren() { unsetenv("LD_PRELOAD"); }

long Given()
{
    const char* given = std::getenv("ORVANTA_TEST_THREADS_GIVEN");
    return given ? std::atol(given) : -1;
}

void Log()
{
    const char* path = std::getenv("ORVANTA_TEST_THREAD_LOG");
    if (!path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, "start\n", 6);
    close(fd);
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                              void* argument)
{
    static const auto next = reinterpret_cast<StartFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    Log();
    const long given = Given();
    if (!next || (given >= 0 && g_starts.fetch_add(1) >= given))
        return EAGAIN;
    return next(thread, attributes, run, argument);
}
