/*
 * Lists the PCI functions whose sysfs class is IDE, with their vendor and device IDs kept as the
 * text sysfs gives. Each directory entry is filtered by its class file before the two ID files are
 * read.
 */
#include "machines/linux/ide_controller_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace linuxpc {

namespace {

constexpr std::string_view kIdeClassPrefix = "0x0101";

// Gives an empty string when the file cannot be read, so such a device fails the class test, and a
// missing ID leaves its field empty.
std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::vector<IdeController> ListIdeControllers(const std::string& pciDevices)
{
    std::vector<IdeController> controllers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(pciDevices, error)) {
        if (!FirstLine(entry.path() / "class").starts_with(kIdeClassPrefix)) {
            continue;
        }
        controllers.push_back(IdeController{entry.path().filename().string(),
                                            FirstLine(entry.path() / "vendor"),
                                            FirstLine(entry.path() / "device")});
    }
    // Directory order is unspecified; sorting the addresses as text keeps the list the same from
    // run to run.
    std::sort(controllers.begin(), controllers.end(),
              [](const IdeController& a, const IdeController& b) { return a.address < b.address; });
    return controllers;
}

}  // namespace linuxpc
