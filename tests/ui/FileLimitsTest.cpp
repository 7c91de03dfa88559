// The editor's side of the map size limits and of saving: a Properties
// resize past the largest map that a file holds is refused, the File Save
// of a read-only file is refused with the old file kept, and the picture
// export never writes over the document's own map.
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "files/MapFile.h"
#include "model/MapLimits.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/ExportDlg.h"

TEST_F(EditorTest, PropertiesRefuseAMapTooLargeForItsFile) {
    UseMap(NewMap({.columns = kMaxMapSide - 10, .rows = 12}));
    auto run = [&](int left, int right) {
        prompter.Clear();
        WithModal<CChangeMapDlg>(
            [&](CChangeMapDlg& dialog) {
                dialog.ControlAs<QLineEdit>(1029)->setText(QString::number(left));
                dialog.ControlAs<QLineEdit>(1006)->setText(QString::number(right));
                Press(dialog, kIdOk);
            },
            [&] { frame->Action(ID_PROPERTIES)->trigger(); });
    };
    doc->SetModifiedFlag(false);
    run(6, 5);
    EXPECT_EQ(prompter.Texts(), QStringList{"Map can't have more than 4096 columns or rows"});
    EXPECT_EQ(Map()->columns, kMaxMapSide - 10);
    EXPECT_FALSE(doc->IsModified());
    run(5, 5);
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Map()->columns, kMaxMapSide);
}

TEST_F(EditorTest, SaveOverAReadOnlyFileIsRefusedAndKeepsTheDocument) {
    const QString path = Path("locked.qv2");
    std::ofstream(path.toStdString()) << "old map";
    std::filesystem::permissions(path.toStdString(), std::filesystem::perms::owner_read);
    doc->SetModifiedFlag(true);
    prompter.Clear();
    EXPECT_EQ(doc->OnSaveDocument(path), 0);
    // After the question whether to save the invalid start-up map.
    EXPECT_EQ(prompter.Texts().mid(1),
              (QStringList{QStringLiteral("Error open or create file %1.\n").arg(path), "Error save map"}));
    EXPECT_TRUE(doc->IsModified());
    std::ifstream in(path.toStdString());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old map");
}

TEST_F(EditorTest, ExportRefusesToWriteOverTheDocumentsMap) {
    const QString path = Path("own.qv2");
    ASSERT_EQ(SaveToFile(*Map(), path.toStdString(), 1), 1);
    doc->SetPathName(path, false);
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    prompter.Clear();
    WithModal<CExportDlg>(
        [&](CExportDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1039)->setText(path);
            dialog.OnExport();
            dialog.WaitForExport();
            Press(dialog, kIdCancel);
        },
        [&] { frame->Action(ID_FILE_EXPORT)->trigger(); });
    EXPECT_EQ(prompter.Texts(), QStringList{QStringLiteral("Can't write the picture over its own map file %1.").arg(path)});
    std::ifstream again(path.toStdString(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), saved);
}
