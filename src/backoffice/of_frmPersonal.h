#pragma once

#include "backoffice/staffeditor.h"

#include <QWidget>
#include <array>
#include <functional>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The staff editor.  One widget serves as the back-office page (page code 35)
// and as the staff panel pbPersonal of the administration area; the options
// carry the differences between the two.
class of_frmPersonal : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The administration-area panel: captions stay German, the ninth
        // right is shown, the questions use the touch message box, the list
        // columns scale with the list width, rows get no integrity stamp.
        bool adminPanel = false;
    };

    // `host` is the back-office window (its status bar); nullptr for the panel.
    of_frmPersonal(const Options& options, OfficeHost* host, QWidget* parent = nullptr);

    // Loads a member into the fields (the password is never shown).  The
    // caller sets txtHiddenPersonalID.
    void PersonalView(int id);
    void setUpPersonalList();
    void populatePersonal();
    void populateRechte();
    void clearPersonalFields();
    void showStartState(bool asPanel);

    // The panel runs this every time the administration area shows it.
    Q_INVOKABLE void showPanel();

    // The editor's controls (tests and the administration area's layout).
    QLineEdit* nameField() const { return txtPersonalName; }
    QLineEdit* loginField() const { return txtPersonalLogin; }
    QLineEdit* passwordField() const { return txtPersonalPass; }
    QLineEdit* hiddenIdField() const { return txtHiddenPersonalID; }
    QComboBox* rightSelector(int index) const { return cmbPersonal[size_t(index)]; }
    QCheckBox* officeStartBox() const { return chbOfficeStart; }
    QCheckBox* allTablesBox() const { return CheckOtherUser; }
    QPushButton* colourButton() const { return cmdTischColor; }
    QPushButton* newButton() const { return cmdPersonalNew; }
    QPushButton* saveButton() const { return cmdPersonalSave; }
    QPushButton* deleteButton() const { return cmdPersonalDelete; }
    QTreeWidget* staffList() const { return LvPersonal; }

    // The fields as a member (what "speichern" stores).
    StaffMember fieldsAsMember() const;
    qint64 tableColour() const { return m_tableColour; }
    void setTableColour(qint64 colour);

    // The colour of a refused field (&H8080FF, light red).
    static constexpr qint64 kRefusedFieldColour = 0x8080FF;

    // Replaces the colour dialog (tests): returns the chosen colour number or
    // -1 for a cancelled dialog.
    void setColourChooser(std::function<qint64(QWidget*, qint64)> chooser) {
        m_chooseColour = std::move(chooser);
    }

public slots:
    void cmdPersonalSave_Click();
    void cmdPersonalDelete_Click();
    void cmdPersonalNew_Click();
    void cmdTischColor_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the rights' labels, lists and colour key in `columns` columns
    // (3 or 2), the group around them and the list below the group.
    void placeRights(int columns);
    void buildControls();
    void loadPage();
    void selectMember(QTreeWidgetItem* item);
    void officeRule();
    void markRefused(QLineEdit* field);
    bool singleOperatorMode() const;
    QString text(const char* code) const;

    Options m_options;
    OfficeHost* m_host;
    StaffEditor m_editor;
    qint64 m_tableColour = kDefaultTableColor;
    std::function<qint64(QWidget*, qint64)> m_chooseColour;

    QLineEdit* txtPersonalName;
    QLineEdit* txtPersonalLogin;
    QLineEdit* txtPersonalPass;
    QLineEdit* txtHiddenPersonalID;
    QGroupBox* fraRechte;
    std::array<QLabel*, kStaffRightCount> lblPersonal{};
    std::array<QComboBox*, kStaffRightCount> cmbPersonal{};
    QPushButton* cmdTischColor;
    QCheckBox* chbOfficeStart;
    QCheckBox* CheckOtherUser;
    QPushButton* cmdPersonalDelete;
    QPushButton* cmdPersonalSave;
    QPushButton* cmdPersonalNew;
    QTreeWidget* LvPersonal;
};
