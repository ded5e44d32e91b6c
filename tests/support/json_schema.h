// Validation of the JSON documents the programs write against their schema
// in docs/, by a well-kept validator (python3-jsonschema).
#pragma once

#include <string>
#include <vector>

namespace support {

// docs/<name>, e.g. "report.schema.json".
std::string SchemaPath(const std::string& name);

// Empty when every document is valid, else the validator's findings.
std::string SchemaViolations(const std::string& schema, const std::vector<std::string>& documents);

}  // namespace support
