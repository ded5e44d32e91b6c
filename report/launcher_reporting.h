// What every launcher does around HDVX's run for its user: the observer
// installed before the run, and after it the verdict lines on standard error
// (unless quiet) and the JSON report file (when asked for).
#pragma once

#include <optional>
#include <string>

#include "report/report_document.h"
#include "report/run_recorder.h"

namespace report {

struct ReportingOptions {
    std::optional<std::string> reportFile;
    bool quiet = false;
};

class LauncherReporting {
public:
    explicit LauncherReporting(ReportingOptions options) : m_options(std::move(options)) {}

    // Before the run: empty when the report file can be written, else why
    // not. Installs the recorder as the run's observer. The context's exit
    // code comes later, from Ended.
    std::string Start(RunContext context);

    // HDVX returned this exit code.
    void Ended(int exitCode);

    // After the terminal is restored: the verdict lines and the report of a
    // run that ended. Empty, or why the report file could not be written. A
    // run that never returned (a headless wait for a key) has no report.
    std::string Finish();

private:
    ReportingOptions m_options;
    RunContext m_context;
    bool m_ended = false;
    RunRecorder m_recorder;
};

}  // namespace report
