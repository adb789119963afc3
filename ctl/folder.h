#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// A folder of documents written so that a failure leaves nothing half written: dump over several
// stations.

struct FolderFile
{
    QString name; // within the folder
    QByteArray data;
};

// The document of one station in a dump's folder: "station-007.json", sorted as the stations are.
QString StationFileName(int station);

// Writes `files` into the folder `path`. A new folder is written whole under a hidden name beside
// it and renamed into place; an existing one gets each file by a rename over the old one. On a
// failure nothing of the new folder stays and the existing files are as they were. False with
// `error` set.
bool WriteFolder(const QString &path, const std::vector<FolderFile> &files, QString &error);
