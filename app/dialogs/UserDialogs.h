#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <memory>

class QDialog;
class QWidget;

namespace lumaroll {

// What the user does after a GIF was saved.
enum class TAfterSave { Close, OpenGif, OpenFolder };

// The message boxes and file dialogs the window shows: one small interface,
// so that tests can answer them.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;

    virtual void ShowInfo(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The answer Enter gives.
    enum class Default { No, Yes };
    // True for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                          Default answer = Default::No) = 0;
    // The chosen existing file, or "" when cancelled; the dialog starts in
    // folder (its own choice when "").
    virtual QString OpenVideoFile(QWidget* parent, const QString& filter,
                                  const QString& folder) = 0;
    // The chosen GIF name ("gif" appended when it has no extension, an
    // existing file confirmed), or "" when cancelled.
    virtual QString SaveGifFile(QWidget* parent, const QString& offered) = 0;
    // The chosen picture file, or "" when cancelled.
    virtual QString OpenPictureFile(QWidget* parent, const QString& caption,
                                    const QString& filter) = 0;
    // Shows a modal window and returns its result (QDialog::Accepted or
    // Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
    // Opens a page or file with the desktop's handler (nothing when empty).
    virtual void OpenDocument(const QString& target);
    // The colour chosen in the colour dialog, invalid when cancelled.
    virtual QColor ChooseColor(QWidget* parent, const QColor& initial);
    // The message of a saved GIF, with buttons that open it (openGif) or
    // its folder (openFolder) besides OK.
    virtual TAfterSave ShowSaved(QWidget* parent, const QString& caption, const QString& text,
                                 const QString& openGif, const QString& openFolder);
};

// The real dialogs, on Qt.
class TQtDialogs : public TUserDialogs {
public:
    void ShowInfo(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                  Default answer = Default::No) override;
    QString OpenVideoFile(QWidget* parent, const QString& filter, const QString& folder) override;
    QString SaveGifFile(QWidget* parent, const QString& offered) override;
    QString OpenPictureFile(QWidget* parent, const QString& caption,
                            const QString& filter) override;
    int RunModal(QDialog& dialog) override;

    // The message box these dialogs show: whole on the screen, its standard
    // buttons in the language in force.
    static std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                       const QString& caption, const QString& text,
                                                       QMessageBox::StandardButtons buttons);
};

} // namespace lumaroll
