/*
 * Reads a user's file whole into memory or says in one message why it cannot. The path is judged
 * twice by the same rules, by stat before the open and by fstat on the open descriptor, and only
 * then are its bytes read. Failures come back in the error string, not as exceptions.
 */
#include "launch/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace launch {

namespace {

constexpr std::size_t kReadChunk = 65536;

std::string TooLarge(const std::string& path)
{
    return path + ": larger than " + std::to_string(kMaxInputFileBytes >> 20) +
           " MiB, the limit of an input file";
}

std::string Refusal(const std::string& path, const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) {
        return path + ": is a directory";
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        return path + ": is not a file (a device or socket)";
    }
    // Only a regular file's size is known beforehand; a pipe that is too long is caught while
    // reading.
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > kMaxInputFileBytes) {
        return TooLarge(path);
    }
    return {};
}

std::string Reason(const std::string& path, int error)
{
    return path + ": cannot be read (" + std::strerror(error) + ")";
}

// Up to one byte more than the limit, so that a longer pipe shows.
InputFile ReadAtMostLimit(const std::string& path, int fd)
{
    InputFile file;
    char chunk[kReadChunk];
    // Text of exactly 8 MiB gets one more read, whose 0 proves the end; leaving the loop here
    // means the limit was passed.
    while (file.text.size() <= kMaxInputFileBytes) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The bytes read so far stay in text, so error has to be checked before text is used.
        if (got < 0) {
            file.error = Reason(path, errno);
            return file;
        }
        if (got == 0) {
            return file;
        }
        file.text.append(chunk, static_cast<std::size_t>(got));
    }
    file.text.clear();
    file.error = TooLarge(path);
    return file;
}

// A pipe nobody writes to reads as empty instead of blocking the open.
int OpenForReading(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        // Only the open had to be non-blocking; with the flag cleared, a read waits for a slow
        // writer instead of failing with EAGAIN.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace

InputFile ReadInputFile(const std::string& path)
{
    InputFile file;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        file.missing = errno == ENOENT;
        file.error = file.missing ? path + ": no such file" : Reason(path, errno);
        return file;
    }
    if (file.error = Refusal(path, info); !file.error.empty()) {
        return file;
    }
    const int fd = OpenForReading(path);
    if (fd < 0) {
        file.error = Reason(path, errno);
        return file;
    }
    // The path may name something else since the stat, so what was really opened is judged before
    // any read.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !(file.error = Refusal(path, opened)).empty()) {
        file.error = file.error.empty() ? Reason(path, errno) : file.error;
        close(fd);
        return file;
    }
    file = ReadAtMostLimit(path, fd);
    close(fd);
    return file;
}

}  // namespace launch
