// kv7310ctl: the KV7310 module from the command line.
#include "cli.h"
#include "lang/language.h"
#include "session.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QString error;
    QStringList peek = args;
    const auto lang = Language::TakeOption(peek, error);
    Language::Install(lang.value_or(Language::FromLocale(QLocale::system())));
    // Once more, so that a bad --lang is told in the language now in use.
    error.clear();
    Language::TakeOption(args, error);
    if (!error.isEmpty()) {
        Err(error);
        return Exit::Usage;
    }
    Options opt;
    opt.map.loadOverrides(ToolSettings());
    opt.byIdDir = qEnvironmentVariable("KV7310_BY_ID_DIR");
    return Run(args.mid(1), opt);
}
