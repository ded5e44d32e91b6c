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

    // Empty when the report file can be written, else why not. Installs the
    // recorder as the run's observer.
    std::string Start();

    // Writes the verdict lines and the report; empty, or why the report file
    // could not be written.
    std::string Finish(const RunContext& context);

    const ObservedRun& Run() const { return m_recorder.Run(); }

private:
    ReportingOptions m_options;
    RunRecorder m_recorder;
};

}  // namespace report
