// What the tests that run the built programs share: where the build put
// hdvx-sim and hdvx-record (empty when it made none), and a folder of the
// test's own for the files they read and write.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

#ifndef HDVX_SIM_PROGRAM
#define HDVX_SIM_PROGRAM ""
#endif
#ifndef HDVX_RECORD_PROGRAM
#define HDVX_RECORD_PROGRAM ""
#endif

namespace e2e {

struct Program {
    const char* name;
    const char* path;
};

inline constexpr Program kSimProgram{"hdvx-sim", HDVX_SIM_PROGRAM};
inline constexpr Program kRecordProgram{"hdvx-record", HDVX_RECORD_PROGRAM};

class ProgramFixture : public ::testing::Test {
protected:
    // folderPrefix names the test's folder; a test of a program the build did
    // not make is skipped.
    ProgramFixture(std::string folderPrefix, std::vector<Program> programs);

    void SetUp() override;

    const std::string& Folder() const { return m_dir->Path(); }
    std::string Path(const std::string& file) const { return m_dir->Path(file); }

private:
    std::string m_folderPrefix;
    std::vector<Program> m_programs;
    std::unique_ptr<support::TempDir> m_dir;
};

}  // namespace e2e
