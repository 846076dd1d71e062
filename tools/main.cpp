#include "DataPacketCommands.h"
#include "VersionResourceCommand.h"
#include "WorkbookCommands.h"

#include "platform/text/Exception.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <array>

namespace {

struct TSubcommand {
    QString Name;
    QStringList Parameters;
    QString Description;
    int (*Run)(const QStringList& arguments);
};

const std::array<TSubcommand, 5>& Subcommands()
{
    static const std::array<TSubcommand, 5> subcommands{{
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
    }};
    return subcommands;
}

int Usage()
{
    QTextStream err(stderr);
    err << "usage: parvolenkista-tool <command> [arguments]\n\ncommands:\n";
    for (const TSubcommand& command : Subcommands())
        err << "  " << command.Name << ' ' << command.Parameters.join(u' ') << "\n      " << command.Description
            << '\n';
    err.flush();
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return Usage();

    const QString name = arguments.takeFirst();
    const auto& subcommands = Subcommands();
    const auto command = std::find_if(subcommands.begin(), subcommands.end(),
                                      [&](const TSubcommand& candidate) { return candidate.Name == name; });
    if (command == subcommands.end() || arguments.size() != command->Parameters.size())
        return Usage();
    try {
        return command->Run(arguments);
    } catch (const Exception& error) {
        QTextStream(stderr) << name << ": " << error.Message() << Qt::endl;
        return 1;
    }
}
