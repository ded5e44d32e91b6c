"""The checks of the QEMU shelf case: check_shelf.py DIR DOCS KEY=VALUE...

DIR holds each.json and all.json, the combined reports of hdvx-sat --each and
--all; DOCS the report schemas. The values are what the guest's markers said:
each single run's exit status by serial, the two shelf runs' exit statuses,
how many children were left running, and the mounted disk ("sde ata-...").
Prints one line per check and exits 1 when one fails.
"""
import json
import pathlib
import sys

SINGLE_ORDER = ["KV00012347", "QM00002", "KV00054321", "QM0000A1"]
BY_ID = {
    "KV00012347": "ata-KORVANE_KA2040AT_KV00012347",
    "QM00002": "ata-QEMU_HARDDISK_QM00002",
    "KV00054321": "ata-KORVANE_KA2040AT_KV00054321",
    "QM0000A1": "ata-OTHER_DISK_QM0000A1",
}
failures = []


def check(condition, text):
    print(("ok: " if condition else "FAIL: ") + text)
    if not condition:
        failures.append(text)


def load(path):
    try:
        return json.loads(path.read_text())
    except (OSError, ValueError) as error:
        check(False, f"{path.name} is a JSON document ({error})")
        return None


def validate(report, docs, name):
    try:
        import jsonschema
    except ImportError:
        print("note: python3-jsonschema is missing; the schema is not checked")
        return
    shelf = json.loads((docs / "shelf-report.schema.json").read_text())
    single = json.loads((docs / "report.schema.json").read_text())
    try:
        from referencing import Registry, Resource
        registry = Registry().with_resource("report.schema.json", Resource.from_contents(single))
        validator = jsonschema.Draft202012Validator(shelf, registry=registry)
    except ImportError:
        # The old resolver looks the report's own references up by its $id.
        store = {"report.schema.json": single, single["$id"]: single}
        resolver = jsonschema.RefResolver.from_schema(shelf, store=store)
        validator = jsonschema.Draft202012Validator(shelf, resolver=resolver)
    try:
        validator.validate(report)
        check(True, f"{name} follows the schema")
    except jsonschema.ValidationError as error:
        check(False, f"{name} follows the schema: {error.message} at {list(error.absolute_path)}")


def main():
    folder, docs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    values = dict(argument.split("=", 1) for argument in sys.argv[3:])
    singles = {serial: values[serial] for serial in SINGLE_ORDER}
    check(singles == {"KV00012347": "153", "QM00002": "241", "KV00054321": "153", "QM0000A1": "241"},
          f"the disks alone end as QEMU's disks do: {singles}")

    each = load(folder / "each.json")
    if each is not None:
        validate(each, docs, "the --each report")
        check(values["each"] == "1", f"--each exits 1 (a drive failed): {values['each']}")
        drives = each.get("drives", [])
        check([d.get("name") for d in drives] == [BY_ID[s] for s in SINGLE_ORDER],
              f"--each names each disk by its by-id link: {[d.get('name') for d in drives]}")
        check([str(d.get("exit_code")) for d in drives] == [singles[s] for s in SINGLE_ORDER],
              f"--each ends each disk as its run alone: {[d.get('exit_code') for d in drives]}")

    every = load(folder / "all.json")
    if every is not None:
        validate(every, docs, "the --all report")
        names = sorted(d.get("name") for d in every.get("drives", []))
        check(names == sorted(BY_ID.values()), f"--all finds the four disks: {names}")
        mounted = "/dev/" + values["mounted"].split()[0]
        skipped = every.get("skipped", [])
        check(len(skipped) == 1 and skipped[0].get("device") == mounted and
              "in use by this system" in skipped[0].get("reason", ""),
              f"--all skips the mounted {mounted} with the reason: {skipped}")
        statuses = {d.get("name"): (d.get("status"), d.get("exit_code")) for d in every.get("drives", [])}
        check(every.get("stopped") is True and values["all"] == "3",
              f"SIGTERM stops --all, exit status 3: {values['all']}")
        check(all(statuses.get(BY_ID[s]) == ("not-tested", 241) for s in ("QM00002", "QM0000A1")) and
              all(statuses.get(BY_ID[s], ("",))[0] == "stopped" for s in ("KV00012347", "KV00054321")),
              f"the other suppliers' disks ended before the stop, the KORVANE disks were stopped: {statuses}")
    check(values["left"] == "0", f"no child is left running: {values['left']}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
