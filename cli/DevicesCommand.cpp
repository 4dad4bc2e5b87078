/*
 * Gives runDeviceListCommand a scanner over the HID platform that the environment selects, the one
 * the window's session scans, with the run's Qt application held until the scan ends.
 */
#include "cli/DevicesCommand.h"

#include "cli/CommandApplication.h"

#include "device/ExchangeSession.h"
#include "device/UsbDeviceListing.h"

#include <QCoreApplication>

namespace vk {

int runDevicesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runDevicesCommand(args, processEnvironment(), out, err);
}

int runDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err) {
    return runDeviceListCommand(
        args,
        [&env](int32_t VELMARKODEV, int32_t VELMARKOPROD) {
            // The platform the window's session scans. Nothing is written to a device here.
            const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
            UsbDeviceScan result;
            // A platform error with simulated boards is a file problem and returns before listing,
            // so the run exits 2; any other platform error is kept and the listing still runs.
            const HidPlatform platform = hidPlatformSelectedBy(env)();
            result.simulated = platform.simulated;
            result.problem = platform.error;
            result.fileProblem = platform.simulated && !platform.error.empty();
            if (result.fileProblem)
                return result;
            std::string error;
            result.list = listUsbDevices(*platform.backend, VELMARKODEV, VELMARKOPROD, error);
            // The platform's error comes first; the listing's own error is reported only when
            // there is none.
            if (!error.empty() && result.problem.empty())
                result.problem = "USB HID: " + error;
            return result;
        },
        out, err);
}

} // namespace vk
