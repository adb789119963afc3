#pragma once
#include <QString>
#include <QStringList>

// kv7310ctl as a user runs it: the program the KV7310CTL environment variable names.
struct CtlResult
{
    int exitCode = -1; // -1 when it crashed or did not end
    QString out;
    QString err;
};

QString CtlProgram();
// Runs it to its end (killed after timeoutMs), with `env` ("NAME=value") added to the environment.
CtlResult RunCtl(const QStringList &args, int timeoutMs = 60000, const QStringList &env = {});
