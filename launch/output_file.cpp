/*
 * Creates or replaces a file through a temporary one in the same folder. The writability check and
 * the real write both start with CreateBeside, so they meet the same refusals for a directory or a
 * folder that takes no new file. The real write then sets the mode, writes and syncs the text,
 * closes, and renames; a failure at the write, sync, close or rename removes the temporary file.
 */
#include "launch/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace launch {

namespace {

std::string Reason(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A temporary file in the folder of path, so that the rename stays on one
// file system: its descriptor and name, or (descriptor -1) why there is none.
struct Beside {
    int fd = -1;
    std::string name;
    std::string refusal;
};

Beside CreateBeside(const std::string& path)
{
    std::error_code ignored;
    // A temporary file could be made beside a directory, but the rename over it would fail, so
    // this is refused early.
    if (std::filesystem::is_directory(path, ignored)) {
        return {.fd = -1, .name = {}, .refusal = "cannot write " + path + ": is a directory"};
    }
    // For out/state.txt the pattern is out/.state.txt.XXXXXX; mkstemp overwrites the X's in place,
    // hence the writable, NUL-terminated buffer.
    const std::string pattern =
        FolderOf(path) + "/." + std::filesystem::path(path).filename().string() + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        return {.fd = -1, .name = {}, .refusal = Reason(path, errno)};
    }
    return {.fd = fd, .name = buffer.data(), .refusal = {}};
}

// mkstemp makes the file private; the user's umask decides, as for any
// file the user's programs create.
void GiveUsualMode(int fd)
{
    // The mask can only be read by replacing it, so it is put back at once; a mask of 022 gives
    // mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<size_t>(written));
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    return fsync(fd) == 0;
}

}  // namespace

std::string CheckWritable(const std::string& path)
{
    const Beside beside = CreateBeside(path);
    if (beside.fd < 0) {
        return beside.refusal;
    }
    close(beside.fd);
    unlink(beside.name.c_str());
    return {};
}

std::string WriteAtomically(const std::string& path, std::string_view text)
{
    const Beside beside = CreateBeside(path);
    if (beside.fd < 0) {
        return beside.refusal;
    }
    const int fd = beside.fd;
    const std::string& name = beside.name;
    GiveUsualMode(fd);
    const bool written = WriteAll(fd, text);
    // Saved now because the close below may overwrite errno.
    const int writeError = errno;
    // The close stands first in the condition so that it also runs after a failed write.
    if (close(fd) != 0 || !written) {
        unlink(name.c_str());
        return Reason(path, written ? errno : writeError);
    }
    if (rename(name.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(name.c_str());
        return Reason(path, renameError);
    }
    return {};
}

}  // namespace launch
