#include "cli/DevicesCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandApplication.h"
#include "cli/JsonWriter.h"

#include "base/IoError.h"
#include "device/DeviceList.h"
#include "device/UsbBoards.h"
#include "format/FormatParser.h"
#include "hid/HidPlatform.h"

#include <QCoreApplication>

#include <cstdint>
#include <optional>

namespace vk {
namespace {

const char* const kPrefix = "velmarko devices: ";

const char* const kUsage =
    "usage: velmarko devices [--format FILE] [--json]\n"
    "\n"
    "Lists the entries of the window's device list, one per line: each USB board found, as\n"
    "\"PRODUCT SERIAL VID XXXX PID YYYY\", then \"Tcp connection\". The line number of a board\n"
    "is the N of \"velmarko read --usb N\" (and of write and verify with the same FILE).\n"
    "\n"
    "  --format FILE     list only the boards whose ids FILE's \"!V\" and \"!P\" lines name,\n"
    "                    as the window does with FILE loaded (without it: every HID device)\n"
    "  --json            one JSON array of the entries in list order:\n"
    "                    {\"number\", \"text\", \"tcp\": false, \"vendor_id\", \"product_id\",\n"
    "                    \"product\", \"serial\", \"path\"} for a USB board (ids as numbers),\n"
    "                    {\"number\", \"text\", \"tcp\": true} for the last entry\n"
    "\n"
    "VELMARKO_HID_SIM=FILE lists the virtual boards of FILE instead of the machine's devices.\n"
    "When no USB board is found, a hint goes to stderr.\n"
    "\n"
    "Exit status: 0 the list was printed (also when it holds no USB board), 2 usage error, or a\n"
    "file that cannot be read.\n";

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
    std::optional<DevicesOptions> options;
    try {
        options = parseDevicesOptions(args);
    } catch (const UsageError& e) {
        err << kPrefix << e.text() << "\n" << kUsage;
        return 2;
    }
    if (!options) {
        out << kUsage;
        return 0;
    }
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
    // Nothing is written to a device here, so no "USB Error" box can come.
    UsbBoards usb(makeHidPlatform(env(kHidSimulationVariable)), nullptr);
    if (!usb.platformError().empty()) {
        err << kPrefix << usb.platformError() << "\n";
        // The user's file of virtual boards that cannot be used is a file error; a machine
        // without a udev monitor still lists its devices.
        if (usb.simulated())
            return 2;
    }
    const DeviceList list = usb.scan(settings.VELMARKODEV, settings.VELMARKOPROD);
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
