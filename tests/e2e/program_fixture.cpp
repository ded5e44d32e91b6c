/*
 * Prepares a test that runs built programs: SetUp skips it, leaving m_dir null, if a program's
 * path is empty, and otherwise makes the temporary folder that Path() and Folder() rely on.
 */
#include "tests/e2e/program_fixture.h"

#include <string_view>
#include <utility>

namespace e2e {

ProgramFixture::ProgramFixture(std::string folderPrefix, std::vector<Program> programs)
    : m_folderPrefix(std::move(folderPrefix)), m_programs(std::move(programs))
{
}

void ProgramFixture::SetUp()
{
    for (const Program& program : m_programs) {
        if (std::string_view(program.path).empty()) {
            GTEST_SKIP() << program.name << " is missing";
        }
    }
    m_dir = std::make_unique<support::TempDir>(m_folderPrefix);
    ASSERT_FALSE(m_dir->Path().empty());
}

}  // namespace e2e
