#include "report/launcher_reporting.h"

#include <cstdio>

#include "launch/output_file.h"
#include "platform/run_observer.h"
#include "report/verdict_line.h"

namespace report {

std::string LauncherReporting::Start()
{
    if (m_options.reportFile) {
        if (std::string refusal = launch::CheckWritable(*m_options.reportFile); !refusal.empty()) {
            return "option --report: " + refusal;
        }
    }
    platform::InstallObserver(&m_recorder);
    return {};
}

std::string LauncherReporting::Finish(const RunContext& context)
{
    platform::InstallObserver(nullptr);
    const Json document = BuildReport(context, m_recorder.Run());
    if (!m_options.quiet) {
        for (const std::string& line : VerdictLines(document)) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    if (!m_options.reportFile) {
        return {};
    }
    return launch::WriteAtomically(*m_options.reportFile, document.dump(2) + "\n");
}

}  // namespace report
