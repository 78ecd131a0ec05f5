#include "app/dialogs/UserDialogs.h"

#include "app/settings/Links.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lumaroll {

void TQtDialogs::ShowInfo(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
}

void TQtDialogs::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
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
