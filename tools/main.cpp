/*
 * Dispatches the tool's subcommands. main looks the name up in a fixed table, makes a console or
 * GUI application as the entry asks, checks the arguments with Takes, and runs the entry's
 * function, turning a thrown Exception into a message and exit code 1. A missing or unknown name
 * or a wrong argument list prints the usage and exits 2.
 */
#include "DataPacketCommands.h"
#include "ReportCommands.h"
#include "VerifyCommands.h"
#include "VersionResourceCommand.h"
#include "WorkbookCommands.h"

#include "platform/text/Exception.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct TSubcommand {
    QString Name;
    QStringList Parameters;
    QString Description;
    int (*Run)(const QStringList& arguments);
    bool Paints = false;  // needs fonts and painting: runs in a GUI application
    // Optional trailing arguments, given all or none; those beginning with
    // "--" must be given as they stand.
    QStringList Options = {};

    // Accepts exactly the parameters, or the parameters plus every option. For render (3
    // parameters, options --key and <program-folder>), 3 or 5 arguments pass; with 5 the fourth
    // must be --key, while the fifth, not starting with --, may be anything.
    bool Takes(const QStringList& arguments) const
    {
        if (arguments.size() == Parameters.size())
            return true;
        if (Options.isEmpty() || arguments.size() != Parameters.size() + Options.size())
            return false;
        for (qsizetype i = 0; i < Options.size(); ++i) {
            if (Options[i].startsWith(u"--") && arguments[Parameters.size() + i] != Options[i])
                return false;
        }
        return true;
    }
};

// Built once on first use; main and Usage both read it, and Usage lists the commands in this
// order.
const std::array<TSubcommand, 8>& Subcommands()
{
    static const std::array<TSubcommand, 8> subcommands{{
        {QStringLiteral("version-resource"), {QStringLiteral("<in.vif>"), QStringLiteral("<out.cpp>")},
         QStringLiteral("compile a version info file into the executable's version resource source"),
         &VersionResourceCommand::Run},
        {QStringLiteral("cds2xml"), {QStringLiteral("<file.cds>")},
         QStringLiteral("print a student transfer file (binary data packet) in the XML data packet notation"),
         &DataPacketCommands::BinaryToXml},
        {QStringLiteral("xml2cds"), {QStringLiteral("<in.xml>"), QStringLiteral("<out.cds>")},
         QStringLiteral("write the binary data packet of an XML data packet"), &DataPacketCommands::XmlToBinary},
        {QStringLiteral("xls2csv"), {QStringLiteral("<file>")},
         QStringLiteral("print the first sheet of an .xls or .xlsx file as CSV"), &WorkbookCommands::XlsToCsv},
        {QStringLiteral("csv2xls"), {QStringLiteral("<in.csv>"), QStringLiteral("<out.xls>")},
         QStringLiteral("write a CSV file as an Excel 97-2003 workbook"), &WorkbookCommands::CsvToXls},
        {QStringLiteral("render"),
         {QStringLiteral("<template.fr3>"), QStringLiteral("<database-folder>"), QStringLiteral("<out.pdf|rtf|xls>")},
         QStringLiteral("print a report template with a local database's students to PDF, RTF or Excel; with a "
                        "program folder, verification codes are signed with that installation's key"),
         &ReportCommands::Render, true, {QStringLiteral("--key"), QStringLiteral("<program-folder>")}},
        {QStringLiteral("verify"), {QStringLiteral("<code|image>"), QStringLiteral("--key"), QStringLiteral("<public-key>")},
         QStringLiteral("say whether a certificate's verification code (text, or a scanned picture of its QR code) is "
                        "genuine and print what it certifies; exit code 0 when genuine"),
         &VerifyCommands::Verify},
        {QStringLiteral("public-key"), {QStringLiteral("<program-folder>")},
         QStringLiteral("print the installation's public key for the district office (made when it has none)"),
         &VerifyCommands::PublicKey},
    }};
    return subcommands;
}

// Prints every command with its parameters and bracketed options, and returns 2, the exit code for
// any misuse.
int Usage()
{
    QTextStream err(stderr);
    err << "usage: parvolenkista-tool <command> [arguments]\n\ncommands:\n";
    for (const TSubcommand& command : Subcommands()) {
        err << "  " << command.Name << ' ' << command.Parameters.join(u' ');
        if (!command.Options.isEmpty())
            err << " [" << command.Options.join(u' ') << ']';
        err << "\n      " << command.Description << '\n';
    }
    err.flush();
    return 2;
}

// A GUI application without a display draws offscreen.
std::unique_ptr<QCoreApplication> MakeApplication(bool paints, int& argc, char* argv[])
{
    if (!paints)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Must run before QGuiApplication is constructed, since the platform plugin is chosen then;
    // when either display variable is set, the normal platform is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return Usage();
    // Read from argv before any application exists, because the chosen entry decides which kind of
    // application to make.
    const QString name = QString::fromLocal8Bit(argv[1]);
    const auto& subcommands = Subcommands();
    const auto command = std::find_if(subcommands.begin(), subcommands.end(),
                                      [&](const TSubcommand& candidate) { return candidate.Name == name; });
    if (command == subcommands.end())
        return Usage();
    const auto application = MakeApplication(command->Paints, argc, argv);
    // Needs the application made above; mid(2) drops the program path and the command name. The
    // application stays alive until Run returns.
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    if (!command->Takes(arguments))
        return Usage();
    try {
        return command->Run(arguments);
    } catch (const Exception& error) {
        QTextStream(stderr) << name << ": " << error.Message() << Qt::endl;
        return 1;
    }
}
