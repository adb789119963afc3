#include "document/jsonkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <vector>

namespace Document {
namespace {

struct Level
{
    bool object = false;
    QString path; // of this object or array
    QSet<QString> keys;
    bool keyNext = false; // in an object: the next string is a key
    QString lastKey;
};

// A JSON string token (quotes included) as its text, escapes decoded by Qt's own parser.
QString decoded(const QByteArray &token)
{
    const QJsonDocument d = QJsonDocument::fromJson("[" + token + "]");
    return d.array().at(0).toString();
}

// An empty name shows as "": an empty path would read as no duplicate at all.
QString joined(const QString &path, const QString &key)
{
    const QString shown = key.isEmpty() ? QStringLiteral("\"\"") : key;
    return path.isEmpty() ? shown : path + u'.' + shown;
}

} // namespace

QString DuplicateKey(const QByteArray &json)
{
    std::vector<Level> stack;
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '"') {
            qsizetype j = i + 1;
            while (j < n && json[j] != '"')
                j += json[j] == '\\' ? 2 : 1;
            if (!stack.empty() && stack.back().object && stack.back().keyNext) {
                Level &top = stack.back();
                const QString key = decoded(json.mid(i, j - i + 1));
                if (top.keys.contains(key)) return joined(top.path, key);
                top.keys.insert(key);
                top.lastKey = key;
                top.keyNext = false;
            }
            i = j;
        } else if (c == '{' || c == '[') {
            QString path;
            if (!stack.empty())
                path =
                    stack.back().object ? joined(stack.back().path, stack.back().lastKey) : stack.back().path;
            stack.push_back({c == '{', path, {}, c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
        } else if (c == ',' && !stack.empty() && stack.back().object) {
            stack.back().keyNext = true;
        }
    }
    return {};
}

} // namespace Document
