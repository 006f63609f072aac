// File names between bytes and the text Qt shows, both ways, also where they are not UTF-8.
#include <QTest>
#include <string>

#include "window/qt/ByteNames.h"
#include "window/qt/QtEdit.h"

using namespace tarvelin;

namespace {

const QString kReplacement(QChar::ReplacementCharacter);

// Reads up to the first zero unit, so the text given must end in one and hold none before it.
QString Text(const char16_t* units) { return QString::fromUtf16(units); }

}  // namespace

class ByteNamesTest : public QObject {
    Q_OBJECT

  private slots:
    void textShowsUtf8AndOneReplacementForEachOtherByte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/a/b.txt") << QString("/a/b.txt");
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E")
            << Text(u"\u00E9\u20AC\U0001D11E");
        QTest::newRow("latin-1") << QByteArray("caf\xE9.txt") << "caf" + kReplacement + ".txt";
        // C0 AF is a two-byte form of the slash, which UTF-8 forbids. Each byte gets a replacement
        // of its own, so one shown character still answers to one odd byte.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << kReplacement + kReplacement;
        // ED A0 80 would be U+D800, half of a surrogate pair, so its three bytes count as three
        // odd ones.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << kReplacement.repeated(3);
        QTest::newRow("cut short") << QByteArray("\xE2\x82") << kReplacement.repeated(2);
        // F4 90 80 80 would be U+110000, one past the last character there is.
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << kReplacement.repeated(4);
    }
    void textShowsUtf8AndOneReplacementForEachOtherByte() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(FromBytes(bytes.toStdString()), shown);
    }

    // What the user leaves alone at either end keeps its bytes; what is typed anew is UTF-8.
    void editedTextKeepsTheBytesOfWhatWasLeftAlone_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray folder = "/home/caf\xE9/";
        const QString shown = FromBytes(folder.toStdString());
        QTest::newRow("untouched") << folder + "*.*" << shown + "*.*" << folder + "*.*";
        QTest::newRow("mask changed") << folder + "*.*" << shown + "*.txt" << folder + "*.txt";
        QTest::newRow("typed after the odd byte")
            << folder + "*.*"
            << "/home/caf" + kReplacement + "s/*.*" << QByteArray("/home/caf\xE9s/*.*");
        QTest::newRow("odd byte replaced") << folder + "*.*" << Text(u"/home/caf\u00E9/*.*")
                                           << QByteArray("/home/caf\xC3\xA9/*.*");
        QTest::newRow("all new") << folder + "*.*" << QString("/srv/\u00E9")
                                 << QByteArray("/srv/\xC3\xA9");
        QTest::newRow("emptied") << folder + "*.*" << QString() << QByteArray();
        // Two equal characters are shown and one is left, which matches the start as well as the
        // end of the old text. It must be counted once, giving one byte and not two.
        QTest::newRow("one of two odd bytes deleted")
            << QByteArray("\xE9\xE9") << kReplacement << QByteArray("\xE9");
        // Both characters share their first UTF-16 unit: the change still takes the whole one.
        QTest::newRow("character beyond 16 bits changed")
            << QByteArray("x\xF0\x9D\x84\x9E\xE9") << Text(u"x\U0001D11F") + kReplacement
            << QByteArray("x\xF0\x9D\x84\x9F\xE9");
    }
    void editedTextKeepsTheBytesOfWhatWasLeftAlone() {
        QFETCH(QByteArray, original);
        QFETCH(QString, edited);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(EditedBytes(original.toStdString(), edited)), bytes);
    }

    // The pattern field as a user types into it.
    void editKeepsTheFoldersBytesWhileOnlyTheMaskIsTyped() {
        QtEdit edit(nullptr);
        const std::string pattern =
            "/srv/m\xFC"
            "ller/*.*";
        edit.SetText(pattern);
        // Nothing has been typed yet: the field returns the byte FC although it can show just a
        // replacement character for it.
        QCOMPARE(edit.Text(), pattern);
        // Moves the cursor to the end without selecting, so the three Backspaces take away *.* and
        // stop at the slash.
        edit.end(false);
        for (int i = 0; i < 3; ++i) QTest::keyClick(&edit, Qt::Key_Backspace);
        // Every key is a change of its own: with the three Backspaces the byte FC has to survive
        // eight edits in a row.
        QTest::keyClicks(&edit, "*.txt");
        QCOMPARE(edit.Text(), std::string("/srv/m\xFC"
                                          "ller/*.txt"));
    }
};

QTEST_MAIN(ByteNamesTest)
#include "ByteNamesTest.moc"
