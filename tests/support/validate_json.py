#!/usr/bin/env python3
"""Validates JSON documents against a JSON Schema (draft 2020-12).

usage: validate_json.py SCHEMA FILE... [--schema SCHEMA FILE...]...
Each FILE is checked against the SCHEMA before it. Prints one line per
invalid document (its path, where in it and why) and exits 1 when any is
invalid, 2 when the validator itself is missing.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed (scripts/setup.sh installs it)")
    sys.exit(2)


def groups(arguments):
    """(schema, [documents]) per --schema group, the first without the option."""
    result = [(arguments[0], [])]
    rest = iter(arguments[1:])
    for argument in rest:
        if argument == "--schema":
            result.append((next(rest), []))
        else:
            result[-1][1].append(argument)
    return result


def violations(schema_path, documents):
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    found = 0
    for path in documents:
        with open(path, encoding="utf-8") as document_file:
            document = json.load(document_file)
        for error in validator.iter_errors(document):
            found += 1
            where = "/".join(str(part) for part in error.absolute_path)
            print(f"{path}: /{where}: {error.message}")
    return found


def main():
    invalid = sum(violations(schema, documents) for schema, documents in groups(sys.argv[1:]))
    sys.exit(1 if invalid else 0)


main()
