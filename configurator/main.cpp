// kelvane-configurator: edits the game.cfg of the game folder.
//
//   kelvane-configurator [GAME_FOLDER]
//
// Without a folder it works in its own folder, where it is installed beside
// the game, whatever folder it was started from.

#include <cstdio>

#include <QApplication>
#include <QDir>

#include "configurator/CConfiguratorDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {

class CConfiguratorApp : public QApplication {
public:
    using QApplication::QApplication;

    // Runs the dialog once; the program ends when it closes, however it
    // closes, with exit code 1 when a save failed and none succeeded after.
    int InitInstance()
    {
        setOrganizationName(QStringLiteral("Norvale"));
        setApplicationName(QStringLiteral("Kelvane Configurator"));

        const QStringList args = arguments();
        const QString folder = args.size() > 1 ? args.at(1) : applicationDirPath();
        if (!QDir::setCurrent(folder)) {
            std::fprintf(stderr, "kelvane-configurator: cannot enter folder %s\n", folder.toLocal8Bit().constData());
            return 1;
        }

        SettingsFile::setReader(SettingsFile::diskReader());
        CConfiguratorDialog dialog(SettingsFile::instance(keys::kGameCfg), systemServices());
        dialog.exec();
        if (dialog.exitCode() != 0) std::fprintf(stderr, "kelvane-configurator: game.cfg was not saved\n");
        return dialog.exitCode();
    }
};

} // namespace kelvane

int main(int argc, char** argv)
{
    kelvane::CConfiguratorApp app(argc, argv);
    return app.InitInstance();
}
