#include "cli/DevicesCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"
#include "cli/JsonWriter.h"

#include "base/IoError.h"
#include "device/DeviceList.h"
#include "device/ExchangeSession.h"
#include "device/UsbBoards.h"
#include "format/FormatParser.h"

#include <QCoreApplication>

#include <cstdint>
#include <optional>

namespace vk {
namespace {

const char* const kPrefix = "velmarko devices: ";

struct DevicesOptions {
    std::string formatFile; // empty: no filter
    bool json = false;
};

std::optional<DevicesOptions> parseDevicesOptions(const std::vector<std::string>& args) {
    DevicesOptions options;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "--format") {
            options.formatFile = reader.value();
            if (options.formatFile.empty())
                throw UsageError("--format needs a value");
        } else if (option == "--json") {
            reader.noValue();
            options.json = true;
        } else {
            reader.unknown();
        }
    }
    return options;
}

void writeJson(const DeviceList& list, std::ostream& out) {
    out << "[";
    std::size_t number = 0; // the entry's position, 1 for the first
    for (const UsbDeviceEntry& entry : list.usbEntries()) {
        out << (number == 0 ? "\n" : ",\n");
        ++number;
        out << "  {\"number\": " << number << ", \"text\": " << jsonString(entry.text)
            << ", \"tcp\": false"
            << ", \"vendor_id\": " << entry.vendorId << ", \"product_id\": " << entry.productId
            << ", \"product\": " << jsonString(entry.product)
            << ", \"serial\": " << jsonString(entry.serial)
            << ", \"path\": " << jsonString(entry.path) << "}";
    }
    out << (number == 0 ? "\n" : ",\n");
    ++number;
    out << "  {\"number\": " << number << ", \"text\": " << jsonString(DeviceList::kTcpEntryText)
        << ", \"tcp\": true}\n]\n";
}

} // namespace

std::string noUsbBoardHint(bool simulated) {
    if (simulated)
        return std::string("no USB board found: the file that ") + kHidSimulationVariable +
               " names lists no board, or none that the format file lets in";
    return "no USB board found. On Linux the kernel ignores the board (04D8:0042) unless the "
           "usbhid quirk usbhid.quirks=0x04d8:0x0042:0x40000000 is set, and its hidraw node is "
           "open to the logged-in user only with the project's udev rule: see \"Board set-up on "
           "Linux\" in the README";
}

int runDevicesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runDevicesCommand(args, processEnvironment(), out, err);
}

int runDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err) {
    int status = 0;
    const std::optional<DevicesOptions> options = readCommandOptions(
        CommandName::Devices, [&] { return parseDevicesOptions(args); }, out, err, status);
    if (!options)
        return status;
    // The ids of FILE's "!V" and "!P" lines filter the list, as in the window right after
    // loading FILE; without FILE both are 0, which lets every device in.
    FormatSettings settings;
    if (!options->formatFile.empty()) {
        try {
            const FormModel model = loadFormatFile(options->formatFile, FormatSettings{});
            for (const std::string& line : formatErrorLines(model, options->formatFile))
                err << kPrefix << line << "\n";
            settings = model.settings;
        } catch (const IoError& e) {
            err << kPrefix << e.what() << "\n";
            return 2;
        }
    }

    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    // The list as the session that connects to a board scans it. Nothing is written to a
    // device here, so no "USB Error" box can come.
    FormState form;
    ExchangeSessionSettings sessionSettings;
    sessionSettings.hidPlatform = hidPlatformSelectedBy(env);
    ExchangeSession session(form, nullptr, std::move(sessionSettings));
    const UsbBoards& usb = session.usbBoards();
    if (!usb.platformError().empty()) {
        err << kPrefix << usb.platformError() << "\n";
        // The user's file of virtual boards that cannot be used is a file error; a machine
        // without a udev monitor still lists its devices.
        if (usb.simulated())
            return 2;
    }
    const DeviceList list = session.scanDevices(settings.VELMARKODEV, settings.VELMARKOPROD);
    if (options->json) {
        writeJson(list, out);
    } else {
        for (const std::string& text : list.texts())
            out << text << "\n";
    }
    if (list.usbEntries().empty())
        err << kPrefix << noUsbBoardHint(usb.simulated()) << "\n";
    return 0;
}

} // namespace vk
