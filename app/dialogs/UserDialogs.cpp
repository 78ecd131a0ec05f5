#include "app/dialogs/UserDialogs.h"

#include "app/settings/Links.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lumaroll {

std::unique_ptr<QMessageBox> TQtDialogs::MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                        const QString& caption, const QString& text,
                                                        QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    // Long words of a pack wrap instead of widening the box past the screen.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void TQtDialogs::ShowInfo(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(parent, QMessageBox::Information, caption, text, QMessageBox::Ok)->exec();
}

void TQtDialogs::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok)->exec();
}

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    auto box = MakeMessageBox(parent, QMessageBox::Question, caption, text,
                              QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

QString TQtDialogs::OpenVideoFile(QWidget* parent, const QString& filter, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString TQtDialogs::SaveGifFile(QWidget* parent, const QString& offered) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("GIF Image (*.gif)"));
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    if (!offered.isEmpty()) {
        dialog.selectFile(offered);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString TQtDialogs::OpenPictureFile(QWidget* parent, const QString& caption,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void TUserDialogs::OpenDocument(const QString& target) {
    lumaroll::OpenDocument(target);
}

QColor TUserDialogs::ChooseColor(QWidget* parent, const QColor& initial) {
    return QColorDialog::getColor(initial, parent);
}

TAfterSave TUserDialogs::ShowSaved(QWidget* parent, const QString& caption, const QString& text,
                                   const QString& openGif, const QString& openFolder) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    QPushButton* gif = box.addButton(openGif, QMessageBox::ActionRole);
    QPushButton* folder = box.addButton(openFolder, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() == gif) {
        return TAfterSave::OpenGif;
    }
    return box.clickedButton() == folder ? TAfterSave::OpenFolder : TAfterSave::Close;
}

int TQtDialogs::RunModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace lumaroll
