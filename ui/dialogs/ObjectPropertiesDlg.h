// "Object Properties": a city or village; only its name can be changed.
#pragma once

#include "ui/framework/Dialog.h"

class CObjectPropertiesDlg : public CDialog {
    Q_OBJECT
public:
    explicit CObjectPropertiesDlg(QWidget* parent = nullptr);

    // The object's description, set in one call before the run.
    void SetObjectProps(const QString& objectType, int x, int y, int city, int village,
                        const QString& area);

    QString Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }

    QString ObjectType() const { return objectType_; }
    QString Area() const { return area_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int City() const { return city_; }
    int Village() const { return village_; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    int city_ = 0;
    int village_ = 0;
    int x_ = 0;
    int y_ = 0;
    QString objectType_;
    QString name_;
    QString area_;
};
