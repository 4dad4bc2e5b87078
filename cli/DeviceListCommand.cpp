/*
 * Runs "velmarko devices" for any source of USB devices. The options come through
 * readCommandOptions, and the optional format file's settings supply the vendor and product ids.
 * The given scanner turns those ids into a UsbDeviceScan, whose list is written as lines or as a
 * JSON array, with problems and the no-board hint on err. runMachineDevicesCommand supplies a
 * scanner over the machine's own listing, so the same run serves a build without Qt.
 */
#include "cli/DeviceListCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandUsage.h"
#include "base/JsonString.h"

#include "base/IoError.h"
#include "device/UsbDeviceListing.h"
#include "format/FormatParser.h"

#include <optional>

namespace vk {
namespace {

// Starts every message this file writes to err, so each one says which command it came from.
const char* const kPrefix = "velmarko devices: ";
// The variable that names a file of simulated boards.
const char* const kSimulationVariable = "VELMARKO_HID_SIM";

struct DevicesOptions {
    std::string formatFile; // empty: no filter
    bool json = false;
};

// Returns nullopt at the first -h or --help. An empty --format value throws UsageError, which
// readCommandOptions turns into exit 2.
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

// Numbers the entries from 1 in list order and always ends with the TCP entry: with two USB boards
// the TCP entry is number 3, and with none it is number 1. Every entry but the first is preceded
// by a comma.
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

// The simulated case wins over the platform: its hint names the variable's file whatever the
// system is.
std::string noUsbBoardHint(bool simulated) {
    if (simulated)
        return std::string("no USB board found: the file that ") + kSimulationVariable +
               " names lists no board, or none that the format file lets in";
#ifdef _WIN32
    return "no USB board found. Check that the board (04D8:0042) is plugged in and that the "
           "Device Manager shows it under \"Human Interface Devices\"";
#else
    return "no USB board found. On Linux the kernel ignores the board (04D8:0042) unless the "
           "usbhid quirk usbhid.quirks=0x04d8:0x0042:0x40000000 is set, and its hidraw node is "
           "open to the logged-in user only with the project's udev rule: see \"Board set-up on "
           "Linux\" in the README";
#endif
}

int runDeviceListCommand(const std::vector<std::string>& args, const UsbDeviceScanner& scan,
                         std::ostream& out, std::ostream& err) {
    int status = 0;
    const std::optional<DevicesOptions> options = readCommandOptions(
        CommandName::Devices, [&] { return parseDevicesOptions(args); }, out, err, status);
    if (!options)
        return status;
    // The ids of FILE's "!V" and "!P" lines filter the list, as in the window right after
    // loading FILE; without FILE both are 0, which lets every device in.
    FormatSettings settings;
    // Format problems that the loaded model reports are only printed, and the run goes on with the
    // model's settings; only a file that cannot be read ends the run with 2.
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

    const UsbDeviceScan result = scan(settings.VELMARKODEV, settings.VELMARKOPROD);
    // A problem that is not the simulated boards' file is printed, but the list is still written
    // and the exit stays 0.
    if (!result.problem.empty()) {
        err << kPrefix << result.problem << "\n";
        // The user's file of virtual boards that cannot be used is a file error; a machine
        // without a device-change source still lists its devices.
        if (result.fileProblem)
            return 2;
    }
    if (options->json) {
        writeJson(result.list, out);
    } else {
        for (const std::string& text : result.list.texts())
            out << text << "\n";
    }
    // The hint follows the list and leaves the exit status at 0, so an empty USB list still counts
    // as a success.
    if (result.list.usbEntries().empty())
        err << kPrefix << noUsbBoardHint(result.simulated) << "\n";
    return 0;
}

int runMachineDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                             std::ostream& out, std::ostream& err) {
    // Read once, before the scan. The scanner warns on each call when the variable is set, and
    // simulated and fileProblem stay false, so the hint speaks of the system set-up.
    const std::string simulation = env(kSimulationVariable);
    return runDeviceListCommand(
        args,
        [&](int32_t VELMARKODEV, int32_t VELMARKOPROD) {
            UsbDeviceScan result;
            if (!simulation.empty())
                err << kPrefix << kSimulationVariable
                    << " is not followed: simulated boards need the build of velmarko with Qt; "
                       "listing this machine's devices\n";
            std::string error;
            // The listing's error becomes a problem but not a file problem, so the devices that
            // were found are still printed.
            result.list = listMachineUsbDevices(VELMARKODEV, VELMARKOPROD, error);
            if (!error.empty())
                result.problem = "USB HID: " + error;
            return result;
        },
        out, err);
}

} // namespace vk
