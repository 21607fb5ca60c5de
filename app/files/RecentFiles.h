// The parameter files used last: five entries, the most recent first, kept between runs in the
// user's registry file. Everything is inert while the configuration forbids registry use.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kRecentFileCount = 5;

// The registry of this program: "Zequent/Quantrel.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). The key "Software\Zequent\Quantrel" is the file; its
// subkey "MRUList" is a section, with the values MRU1 .. MRU5.
QString RegistryFileName();
inline constexpr char kRecentFilesSection[] = "MRUList";

class TRecentFiles {
public:
    explicit TRecentFiles(const QString& registryFile = RegistryFileName());

    // The configuration allows registry use ([SearchRegistry] Allowed).
    bool Allowed = true;
    // Always kRecentFileCount entries; an empty text is a free entry.
    QStringList Entries;

    // Reads MRU1 .. MRU5 (a missing value reads empty); a missing key is created with five empty
    // values. Nothing while not allowed.
    void Read();
    // Writes the five entries, creating the key when missing. Nothing while not allowed.
    void Write() const;
    // Puts `name` at the top; the sixth entry drops out. Nothing while not allowed.
    void Add(const QString& name);
    // True while not allowed, so that callers add nothing; else whether an entry equals `name`
    // exactly.
    bool IsListed(const QString& name) const;
    // Deletes the key and empties every entry.
    void Clear();

    const QString& RegistryFile() const { return File; }

private:
    QString File;
};
