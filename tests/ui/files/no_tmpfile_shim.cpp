// Preloaded into a test, makes every open of an anonymous temporary file fail, as on vfat, NFS or CIFS.

#include <cerrno>
#include <cstdarg>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int Open(int folder, const char* path, int flags, mode_t mode)
{
    // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared: a plain open of a
    // folder must still go through.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // The system call is made directly, because calling openat here would come back to the
    // function defined below.
    return static_cast<int>(syscall(SYS_openat, folder, path, flags, mode));
}

bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

} // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    // The mode is read only when the flags say that the caller passed one; reading an absent
    // argument is undefined.
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return Open(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return Open(folder, path, flags, mode);
}

// This form has no mode argument, so 0 goes on.
int __openat_2(int folder, const char* path, int flags) { return Open(folder, path, flags, 0); }

int __openat64_2(int folder, const char* path, int flags) { return Open(folder, path, flags, 0); }

} // extern "C"
