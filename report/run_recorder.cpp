/*
 * Files each notification under a drive and, mostly, under the test that started last on it.
 * Notifications that carry a position look the drive up by it; the others go to the position that
 * the latest TestStarted left in m_testedPosition. TestStarted therefore has to come first:
 * without a test to attach to, later test notifications are dropped silently.
 */
#include "report/run_recorder.h"

namespace report {

// An unknown position gets a new, empty entry, so a lookup cannot fail, a position has one entry,
// and the entries stand in the order in which they were first named.
DriveObservation& RunRecorder::Drive(uint8_t position)
{
    for (DriveObservation& drive : m_run.drives) {
        if (drive.position == position) {
            return drive;
        }
    }
    DriveObservation& added = m_run.drives.emplace_back();
    added.position = position;
    return added;
}

// Null when the drive has no test yet; asking still adds an entry for an unknown position.
TestObservation* RunRecorder::LastTestOf(uint8_t position)
{
    DriveObservation& drive = Drive(position);
    return drive.tests.empty() ? nullptr : &drive.tests.back();
}

TestObservation* RunRecorder::CurrentTest()
{
    return m_testedPosition ? LastTestOf(*m_testedPosition) : nullptr;
}

// A survey repeated after a test (a new run of the interactive list) keeps
// the tests already observed at the position.
void RunRecorder::DriveFound(const platform::ObservedDrive& found)
{
    DriveObservation& drive = Drive(found.position);
    drive.kind = found.kind;
    drive.model = found.model;
    drive.serial = found.serial;
    drive.firmware = found.firmware;
    drive.capacity = found.capacity;
    drive.lba48 = found.lba48;
    drive.logAddress = found.logAddress;
}

void RunRecorder::DriveLocked(uint8_t position) { Drive(position).locked = true; }

void RunRecorder::TestStarted(uint8_t position, platform::ObservedTest test)
{
    // Stays set after an abort or a result, so that times reported afterwards still reach this
    // test.
    m_testedPosition = position;
    Drive(position).tests.emplace_back().test = test;
}

void RunRecorder::SmartStatusRead(platform::ObservedSmartCheck check,
                                  platform::ObservedSmartStatus status)
{
    if (TestObservation* test = CurrentTest()) {
        // Each read is appended, because SmartAttributesRead fills in the newest one.
        ObservedSmartRead& read = test->smart.emplace_back();
        read.check = check;
        read.status = status;
    }
}

void RunRecorder::SmartAttributesRead(const platform::ObservedSmartAttribute* attributes,
                                      std::size_t count)
{
    TestObservation* test = CurrentTest();
    // Attributes belong to a status read; without one before them there is nothing to hold them.
    if (test == nullptr || test->smart.empty()) {
        return;
    }
    // Copies the elements and replaces earlier attributes of the same read.
    test->smart.back().attributes.assign(attributes, attributes + count);
}

void RunRecorder::BadBlockKept(const platform::ObservedBadBlock& block)
{
    if (TestObservation* test = CurrentTest()) {
        test->badBlocks.push_back(ObservedBadBlockState{.block = block, .restored = false});
    }
}

// The list spans both tests of a drive: the entry may belong to either.
void RunRecorder::BadBlockRestored(uint8_t listIndex)
{
    if (!m_testedPosition) {
        return;
    }
    for (TestObservation& test : Drive(*m_testedPosition).tests) {
        for (ObservedBadBlockState& state : test.badBlocks) {
            // The search goes on after a match, so each entry with this index is marked, in
            // whichever test it was kept.
            if (state.block.listIndex == listIndex) {
                state.restored = true;
            }
        }
    }
}

void RunRecorder::TestAborted(uint8_t position)
{
    if (TestObservation* test = LastTestOf(position)) {
        test->aborted = true;
    }
}

void RunRecorder::ResultRecorded(uint8_t position, uint16_t resultCode, const char (&suffix)[2],
                                 uint8_t verdict)
{
    if (TestObservation* test = LastTestOf(position)) {
        // A test can gather several results, kept in the order they arrive.
        test->results.push_back(
            ObservedResult{.code = resultCode, .suffix = {suffix[0], suffix[1]}, .verdict = verdict});
    }
}

void RunRecorder::TestTimed(const platform::ObservedTimes& times)
{
    if (TestObservation* test = CurrentTest()) {
        test->times = times;
    }
}

void RunRecorder::RecordSaved(uint8_t position, uint8_t logAddress, platform::ObservedSave outcome)
{
    if (TestObservation* test = LastTestOf(position)) {
        // A later attempt replaces the earlier one, so the last outcome stands.
        test->save = ObservedSaveAttempt{.logAddress = logAddress, .outcome = outcome};
    }
}

}  // namespace report
