// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's Italian translation: where it is looked for, and a start that goes on
// without it.
#include <QtTest>

#include <QLibraryInfo>
#include <QTemporaryDir>

#include "core/common/qt_translation.h"

using namespace orvalis;

namespace {

// Looks up a text that belongs to Qt itself. With no matching translator, translate() returns the
// source text, so "Cancel" means that no Italian is active.
QString cancel_text() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

} // namespace

// Qt Test runs the slots in declaration order on one application object, so a translator installed
// by one slot can affect those after it.
class TestQtTranslation : public QObject {
    Q_OBJECT
private slots:
    void candidates_built_in_copy_first_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("Qt's folder")
            << "/usr/share/qt6/translations"
            << QStringList{":/i18n/qtbase_it.qm", "/usr/share/qt6/translations/qtbase_it.qm"};
        // A null folder must drop the second candidate altogether, not leave "/qtbase_it.qm" at
        // the root.
        QTest::newRow("no folder") << QString() << QStringList{":/i18n/qtbase_it.qm"};
    }
    void candidates_built_in_copy_first()
    {
        QFETCH(QString, dir);
        QFETCH(QStringList, candidates);
        QCOMPARE(qt_italian_candidates(dir), candidates);
    }

    // Runs first: nothing is installed yet.
    void missing_or_broken_translation_changes_nothing()
    {
        QTemporaryDir dir;
        const QString broken = dir.filePath("qtbase_it.qm");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a translation");
        // Closing flushes the text, so the loader meets wrong content and not an empty file.
        f.close();
        // An empty result is expected below, so this test program must not carry the built-in
        // copy. The other two entries cover an absent file and one with unusable content.
        const QStringList candidates{QT_ITALIAN_RESOURCE, dir.filePath("missing.qm"), broken};
        QCOMPARE(install_qt_italian(*QCoreApplication::instance(), candidates), QString());
        QCOMPARE(cancel_text(), QString("Cancel"));
    }

    void system_translation_makes_qt_texts_italian()
    {
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without the real file there is nothing to load, so the test is skipped instead of
        // failing.
        if (!QFileInfo::exists(dir + "/qtbase_it.qm"))
            QSKIP("qt6-translations-l10n is not installed");
        QTemporaryDir tmp;
        // A broken candidate before it is passed over.
        const QStringList candidates{tmp.filePath("missing.qm"), dir + "/qtbase_it.qm"};
        // The result is the path of the candidate that loaded, here the second; an empty string
        // means none did.
        QCOMPARE(install_qt_italian(*QCoreApplication::instance(), candidates),
                 dir + "/qtbase_it.qm");
        QCOMPARE(cancel_text(), QString("Annulla"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslation)
#include "test_qt_translation.moc"
