// kelvane-configurator: edits the game.cfg of the game folder.
//
//   kelvane-configurator [GAME_FOLDER]
//
// Without a folder it works in its own folder, where it is installed beside
// the game, whatever folder it was started from.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>

#include "configurator/CConfiguratorDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsPlace.h"

namespace kelvane {
namespace {

const char* const kHelpText =
    "usage: kelvane-configurator [GAME_FOLDER]\n"
    "Edits the settings of the game Kelvane in a dialog.\n"
    "\n"
    "  GAME_FOLDER   the game's folder (default: the folder of this program)\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "The settings file is game.cfg in the game's folder when that folder can be\n"
    "written; otherwise (an installed game) it is $XDG_CONFIG_HOME/kelvane/game.cfg\n"
    "(~/.config/kelvane/game.cfg), over the game folder's game.cfg as defaults.\n"
    "Qt's own options are understood with one dash (-platform NAME, -style NAME).\n";

// --help and --version are answered, and any other "--" word refused,
// before Qt starts, so that they work without a display. Qt's own options
// are given with one dash.
bool answeredEarly(int argc, char** argv, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelpText, stdout);
            exitCode = 0;
            return true;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("kelvane-configurator %s\n", KELVANE_VERSION);
            exitCode = 0;
            return true;
        }
        if (!std::strncmp(argv[i], "--", 2)) {
            std::fprintf(stderr, "kelvane-configurator: unknown option %s (try --help)\n", argv[i]);
            exitCode = 2;
            return true;
        }
    }
    return false;
}

} // namespace

class CConfiguratorApp : public QApplication {
public:
    using QApplication::QApplication;

    // Runs the dialog once; the program ends when it closes, however it
    // closes, with exit code 1 when a save failed and none succeeded after.
    int InitInstance()
    {
        setOrganizationName(QStringLiteral("Norvale"));
        setApplicationName(QStringLiteral("Kelvane Configurator"));

        // Qt has taken its own options out by now; what is left is ours.
        const QStringList args = arguments().mid(1);
        for (const QString& arg : args) {
            if (arg.startsWith(QLatin1Char('-'))) {
                std::fprintf(stderr, "kelvane-configurator: unknown option %s (try --help)\n",
                             arg.toLocal8Bit().constData());
                return 2;
            }
        }
        if (args.size() > 1) {
            std::fputs("kelvane-configurator: one game folder at most (try --help)\n", stderr);
            return 2;
        }
        const QString folder = args.isEmpty() ? applicationDirPath() : args.at(0);
        if (!QDir::setCurrent(folder)) {
            std::fprintf(stderr, "kelvane-configurator: cannot enter folder %s\n", folder.toLocal8Bit().constData());
            return 1;
        }

        const SettingsPlace place = settingsPlace(QFile::encodeName(QDir::currentPath()).toStdString());
        std::string folderError;
        if (!makeSettingsFolders(place, folderError))
            std::fprintf(stderr, "kelvane-configurator: %s\n", folderError.c_str());
        SettingsFile cfg(keys::kGameCfg, placeReader(SettingsFile::diskReader(), place));
        CConfiguratorDialog dialog(cfg, systemServices());
        dialog.setSaveFile(place.settingsFile);
        dialog.exec();
        if (dialog.exitCode() != 0)
            std::fprintf(stderr, "kelvane-configurator: %s was not saved\n", place.settingsFile.c_str());
        return dialog.exitCode();
    }
};

} // namespace kelvane

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (kelvane::answeredEarly(argc, argv, exitCode)) return exitCode;
    kelvane::CConfiguratorApp app(argc, argv);
    return app.InitInstance();
}
