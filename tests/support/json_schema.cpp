/*
 * Builds one shell command that runs a Python validator over all schemas and their documents, and
 * turns its output and exit status into a result text.
 */
#include "tests/support/json_schema.h"

#include <sys/wait.h>

#include <cstdio>

namespace support {

namespace {

#ifndef HDVX_SOURCE_DIR
// With this fallback the paths hold only when the tests run from the source root.
#define HDVX_SOURCE_DIR "."
#endif

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string SchemaPath(const std::string& name)
{
    return std::string(HDVX_SOURCE_DIR) + "/docs/" + name;
}

std::string SchemaViolations(const std::string& schema, const std::vector<std::string>& documents)
{
    return SchemaViolations({SchemaCheck{schema, documents}});
}

std::string SchemaViolations(const std::vector<SchemaCheck>& checks)
{
    std::string command =
        "python3 " + Quoted(std::string(HDVX_SOURCE_DIR) + "/tests/support/validate_json.py");
    for (std::size_t i = 0; i < checks.size(); ++i) {
        // The first schema is a plain argument and later ones follow --schema, each before its own
        // documents.
        command += (i == 0 ? " " : " --schema ") + Quoted(checks[i].schema);
        for (const std::string& document : checks[i].documents) {
            command += " " + Quoted(document);
        }
    }
    // popen reads standard output only, so error messages are joined to it.
    command += " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run the validator";
    }
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return output;
    }
    // An empty result means valid, so a silent failure needs a text.
    return output.empty() ? "the validator failed" : output;
}

}  // namespace support
