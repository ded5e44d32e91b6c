// The survey's keyboard rule: one waiting key removed before each position
// is probed, so that keys typed during a long survey do not pile up. The
// positions are empty: a drive's probe would look for F10 and take keys too.
#include <gtest/gtest.h>

#include "app/configuration_list.h"
#include "tests/support/app_pc.h"

namespace {

constexpr uint16_t kKeyDown = 0x5000;

TEST(SurveyDrives, RemovesOneWaitingKeyPerPosition)
{
    for (const int typed : {2, 10}) {
        support::AppPc pc(support::LegacyMachine(std::nullopt));
        CHdvx& app = *pc.app;
        app.m_controllerCount = app.ScanControllers();
        ASSERT_EQ(app.m_controllerCount, 1);
        CHdvx::ConfigurationList list;
        list.slotCount = 4;
        ASSERT_EQ(app.AllocConfiguration(list), 1);
        for (int i = 0; i < typed; ++i) {
            pc.console.Queue({kKeyDown, 0, 0});
        }
        app.SurveyDrives(list);
        EXPECT_EQ(pc.console.KeysLeft(), static_cast<std::size_t>(typed > 4 ? typed - 4 : 0)) << typed;
        EXPECT_EQ(list.makerCount + list.otherSupplierCount, 0);
        app.FreeConfiguration(list);
    }
}

}  // namespace
