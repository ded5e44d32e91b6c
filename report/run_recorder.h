// The observer a launcher installs to learn what a run did: it keeps every
// notification in an ObservedRun and does nothing else, so HDVX runs as
// without it.
#pragma once

#include "platform/run_observer.h"
#include "report/observed_run.h"

namespace report {

class RunRecorder final : public platform::RunObserver {
public:
    const ObservedRun& Run() const { return m_run; }

    void DriveFound(const platform::ObservedDrive& drive) override;
    void DriveLocked(uint8_t position) override;
    void TestStarted(uint8_t position, platform::ObservedTest test) override;
    void SmartStatusRead(platform::ObservedSmartCheck check,
                         platform::ObservedSmartStatus status) override;
    void SmartAttributesRead(const platform::ObservedSmartAttribute* attributes,
                             std::size_t count) override;
    void BadBlockKept(const platform::ObservedBadBlock& block) override;
    void BadBlockRestored(uint8_t listIndex) override;
    void TestAborted(uint8_t position) override;
    void ResultRecorded(uint8_t position, uint16_t resultCode, const char (&suffix)[2],
                        uint8_t verdict) override;
    void TestTimed(const platform::ObservedTimes& times) override;
    void RecordSaved(uint8_t position, uint8_t logAddress, platform::ObservedSave outcome) override;

private:
    DriveObservation& Drive(uint8_t position);
    // The test of the drive under test that started last, if any.
    TestObservation* CurrentTest();
    TestObservation* LastTestOf(uint8_t position);

    ObservedRun m_run;
    std::optional<uint8_t> m_testedPosition;
};

}  // namespace report
