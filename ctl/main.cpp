// kv7310ctl: the KV7310 module from the command line.
#include "commands.h"
#include "session.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options opt;
    opt.map.loadOverrides(ToolSettings());
    QString error;
    if (!ParseArguments(QCoreApplication::arguments().mid(1), opt, error)) {
        Err(error);
        Err(QStringLiteral("用法见 kv7310ctl --help"));
        return Exit::Usage;
    }
    if (opt.help || opt.command.isEmpty()) {
        Out(HelpText(opt.command));
        return opt.help ? Exit::Done : Exit::Usage;
    }
    static const QMap<QString, int (*)(const Options &)> run = {
        {"ports", Commands::Ports}, {"read", Commands::Read},       {"watch", Commands::Watch},
        {"dump", Commands::Dump},   {"load", Commands::Load},       {"set", Commands::Set},
        {"get", Commands::Get},     {"restart", Commands::Restart}, {"scan", Commands::Scan},
    };
    return run.value(opt.command)(opt);
}
