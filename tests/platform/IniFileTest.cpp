#include "platform/IniFile.h"
#include "tests/common/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) {
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir Folder;
};

TEST_F(IniFileTest, NamesAreCaseBlindAndFirstMatchWins) {
    const IniFile ini(Write("[Program]\r\nLanguage=ENG\r\nlanguage=GER\r\n"
                            "[PROGRAM]\r\nLanguage=ITA\r\nExtra=1\r\n"));
    EXPECT_EQ(ini.ReadString("program", "LANGUAGE", "x"), "ENG");
    // Keys of a later section with the same name are not seen, as with the profile functions.
    EXPECT_EQ(ini.ReadString("Program", "Extra", "none"), "none");
    EXPECT_EQ(ini.ReadSections(), QStringList{"Program"});
    EXPECT_EQ(ini.ReadSection("Program"), (QStringList{"Language", "language"}));
}

TEST_F(IniFileTest, ValuesAreReadAsWritten) {
    const IniFile ini(Write("; leading comment\n[S]\n  Key  =  value ; not a comment  \n"
                            "Quoted=\"  spaced \"\nEmpty=\nNoEquals\n=orphan\nLast=end"));
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "value ; not a comment");
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), "  spaced ");
    EXPECT_EQ(ini.ReadString("S", "Empty", "default"), "");
    EXPECT_TRUE(ini.ValueExists("S", "Empty"));
    EXPECT_FALSE(ini.ValueExists("S", "NoEquals"));
    // A missing final line end loses nothing.
    EXPECT_EQ(ini.ReadString("S", "Last", ""), "end");
}

TEST_F(IniFileTest, NumbersAndBooleans) {
    const IniFile ini(Write("[N]\nDec=-42\nHex=0x1F\nDollar=$ff\nText=abc\nBig=99999999999\n"
                            "On=1\nOff=0\nReal=2,5\nRealDot=2.25\n"));
    EXPECT_EQ(ini.ReadInteger("N", "Dec", 0), -42);
    EXPECT_EQ(ini.ReadInteger("N", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Dollar", 0), 255);
    EXPECT_EQ(ini.ReadInteger("N", "Text", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Missing", 9), 9);
    EXPECT_TRUE(ini.ReadBool("N", "On", false));
    EXPECT_FALSE(ini.ReadBool("N", "Off", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Real", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "RealDot", 0), 2.25);

    bool isNumber = true;
    EXPECT_FALSE(ini.ReadNumber("N", "Text", &isNumber).has_value());
    EXPECT_FALSE(isNumber);
    EXPECT_EQ(ini.ReadNumber("N", "Big", &isNumber), 99999999999);
    EXPECT_TRUE(isNumber);
}

TEST_F(IniFileTest, Windows1252BytesSurviveReadAndWrite) {
    const QString path = Write("[Texte]\r\nName=Gr\xF6\xDF"
                               "e \x80 \x93x\x94\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Texte", "Name", ""), QString::fromUtf8("Größe € “x”"));
    ini.WriteString("Texte", "Other", QString::fromUtf8("Ü"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), QByteArray("[Texte]\r\nName=Gr\xF6\xDF"
                                     "e \x80 \x93x\x94\r\nOther=\xDC\r\n"));
}

TEST_F(IniFileTest, WritesKeepLayoutAndUseCrLf) {
    const QString path = Write("; head\n[A]\nOne=1\n\n; about B\n[B]\nTwo=2\n");
    IniFile ini(path);
    ini.WriteString("a", "one", "11");  // replaced in place, key spelling kept
    ini.WriteString("A", "Three", "3"); // after the last entry of A, before the blank line
    ini.WriteInteger("C", "Four", 4);   // new section at the end
    ini.WriteBool("B", "Flag", true);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path),
              QByteArray("; head\r\n[A]\r\nOne=11\r\nThree=3\r\n\r\n; about B\r\n[B]\r\n"
                         "Two=2\r\nFlag=1\r\n[C]\r\nFour=4\r\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    const QString path = Write("[A]\nx=1\n[B]\ny=2\nz=3\n[a]\nw=4\n");
    IniFile ini(path);
    ini.EraseSection("A");
    ini.DeleteKey("B", "Y");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), QByteArray("[B]\r\nz=3\r\n"));
    EXPECT_FALSE(IniFile(path).SectionExists("a"));
}

TEST_F(IniFileTest, UnchangedFileIsNotRewritten) {
    const QString path = Write("[A]\nx=1\n");
    IniFile ini(path);
    ini.WriteString("A", "x", "1");
    EXPECT_FALSE(ini.Modified());
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), QByteArray("[A]\nx=1\n"));
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole) {
    const QString path = Write("[A]\nx=1\n");
    IniFile ini(path);
    ini.WriteString("A", "x", QString(200, u'2'));
    QString error;
    bool written = true;
    {
        const FileSizeLimit limit(16);
        written = ini.UpdateFile(&error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Read(path), QByteArray("[A]\nx=1\n"));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"test.ini"});
    EXPECT_TRUE(ini.Modified());
}

TEST_F(IniFileTest, MissingFileIsEmptyAndCreatedOnWrite) {
    const QString path = Folder.filePath("new.ini");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadOk());
    EXPECT_FALSE(ini.SectionExists("A"));
    ini.WriteString("A", "k", "v");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Read(path), QByteArray("[A]\r\nk=v\r\n"));
}

} // namespace
