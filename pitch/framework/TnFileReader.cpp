// File reader over POSIX descriptors.
#include "pitch/framework/TnFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TnFileReader::open(const char* path)
{
    // Drops any earlier descriptor first, so reopening leaks nothing and a failed open leaves the
    // reader closed.
    close();
    if (path == nullptr)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    // Checks the opened descriptor rather than the path, and turns away directories, pipes and
    // devices.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    handle = fd;
    size = static_cast<std::int64_t>(info.st_size);
    return true;
}

void TnFileReader::close()
{
    if (handle >= 0)
        ::close(handle);
    handle = -1;
    size = 0;
}

std::size_t TnFileReader::read(void* buffer, std::size_t bytes)
{
    if (handle < 0 || buffer == nullptr)
        return 0;
    ssize_t n;
    // Retries when a signal interrupts the call. End of file and errors both return 0.
    do
        n = ::read(handle, buffer, bytes);
    while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}
