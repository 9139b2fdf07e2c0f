// Korvane: start-up. The application object, the claim of the working folder (a second copy
// on the same folder stops here), the log file, then the controller, which builds and shows
// the window and loads the configuration; then the event loop.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <memory>

#include "app/single_copy.h"
#include "host/host_desktop.h"
#include "controller/keychain_credential_store.h"
#include "controller/weixin_controller.h"
#include "platform/clock.h"
#include "utils/core/console.h"
#include "view/message_log_file.h"
#include "view/qt_translations.h"
#include "view/weixin_view.h"

int main(int argc, char** argv) {
    using namespace korvane;
    QApplication app(argc, argv);
    // One copy per working folder, settled before any file there is opened (the log included).
    const app::SingleCopy copy(QDir::currentPath());
    if (!copy.claimed()) {
        console_line(copy.refusal().toStdString());
        QMessageBox::warning(nullptr, QStringLiteral("Korvane 已在运行"), copy.refusal());
        return 1;
    }

    const QString translation = view::install_qt_translation(app);
    if (!translation.isEmpty()) console_line(translation.toStdString());
    platform::RealClock clock;
    view::MessageLogFile log_file(std::filesystem::path("log"), clock.local_now());
    std::unique_ptr<host::HostDesktop> desktop = host::make_host_desktop(clock);
    console_line(desktop->description());
    // The GUI thread enters the platform like every worker does, for the whole run. It reads
    // no element tree: the GUI actions that need it run their work on threads of their own.
    std::unique_ptr<platform::ThreadScope> gui_thread_scope = desktop->desktop().enter_thread();
    controller::KeychainCredentialStore credentials;

    int code = 0;
    {
        controller::ControllerServices services;
        services.desktop = &desktop->desktop();
        services.credentials = &credentials;
        services.start_detached = controller::start_detached_program;
        services.working_directory = QDir::currentPath();
        controller::WeixinController controller(std::move(services), [&](controller::WeixinController& c) {
            return std::make_unique<view::WeixinView>(c, log_file.is_open() ? &log_file : nullptr, clock);
        });
        if (!copy.warning().isEmpty()) controller.log(copy.warning());
        code = app.exec();
    }
    log_file.close_and_prune();
    return code;
}
