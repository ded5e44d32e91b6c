// Validation of the JSON documents the programs write against their schema
// in docs/, by a well-kept validator (python3-jsonschema).
#pragma once

#include <string>
#include <vector>

namespace support {

// docs/<name>, e.g. "report.schema.json".
std::string SchemaPath(const std::string& name);

// Documents and the schema each must meet, checked in one run of the
// validator.
struct SchemaCheck {
    std::string schema;
    std::vector<std::string> documents;
};

// Empty when every document is valid, else the validator's findings.
std::string SchemaViolations(const std::vector<SchemaCheck>& checks);
std::string SchemaViolations(const std::string& schema, const std::vector<std::string>& documents);

}  // namespace support
