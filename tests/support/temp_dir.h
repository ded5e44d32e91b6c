// A fresh directory under /tmp for the files of one test, removed with all
// it holds when the test ends.
#pragma once

#include <string>

namespace support {

class TempDir {
public:
    // prefix names the directory: /tmp/<prefix>-XXXXXX. Empty Path() when
    // it cannot be made.
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& file) const { return m_path + "/" + file; }

private:
    std::string m_path;
};

}  // namespace support
