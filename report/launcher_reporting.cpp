/*
 * Brackets a run with reporting, in the order Start, Ended, Finish. The recorder gathers the run's
 * notifications between Start and Finish, and Finish builds one document from them that feeds both
 * the verdict lines and the report file.
 */
#include "report/launcher_reporting.h"

#include <cstdio>

#include "launch/output_file.h"
#include "platform/run_observer.h"
#include "report/verdict_line.h"

namespace report {

std::string LauncherReporting::Start(RunContext context)
{
    if (m_options.reportFile) {
        if (std::string refusal = launch::CheckWritable(*m_options.reportFile); !refusal.empty()) {
            return "option --report: " + refusal;
        }
    }
    m_context = std::move(context);
    platform::InstallObserver(&m_recorder);
    return {};
}

void LauncherReporting::Ended(int exitCode)
{
    m_context.exitCode = exitCode;
    m_ended = true;
}

std::string LauncherReporting::Finish()
{
    // Comes before the early return, so the global observer pointer is released from m_recorder
    // even when the run never ended.
    platform::InstallObserver(nullptr);
    if (!m_ended) {
        return {};
    }
    // A second Finish without a new Ended then writes nothing.
    m_ended = false;
    const Json document = BuildReport(m_context, m_recorder.Run());
    if (!m_options.quiet) {
        for (const std::string& line : VerdictLines(document)) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    if (!m_options.reportFile) {
        return {};
    }
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    return launch::WriteAtomically(*m_options.reportFile,
                                   document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace report
