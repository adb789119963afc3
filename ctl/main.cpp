// kv7310ctl: the KV7310 module from the command line.
#include "cli.h"
#include "session.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options opt;
    opt.map.loadOverrides(ToolSettings());
    return Run(QCoreApplication::arguments().mid(1), opt);
}
