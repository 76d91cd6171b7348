/*
 * Packs an orientation matrix with its reset request and time stamp, and restores them in the same
 * order. A separate reader picks the reset request out of the packed bytes without building a
 * record, so it depends on the layout that serialize writes.
 */
#include "fusion/Attitude_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

Attitude_Data::Attitude_Data(const Matrix3x3& matrix) : orientation(matrix) {}

const void* Attitude_Data::serialize(int* length) {
    int offset = 0;
    for (double v : {orientation.m00, orientation.m01, orientation.m02, orientation.m10, orientation.m11,
                     orientation.m12, orientation.m20, orientation.m21, orientation.m22})
        putRecordField(packed, offset, v);
    putRecordField(packed, offset, resetRequest);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Attitude_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Attitude_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    // Pointers let the loop write into the matrix itself; their order must match the list in
    // serialize, or elements would swap places unnoticed.
    for (double* v : {&orientation.m00, &orientation.m01, &orientation.m02, &orientation.m10, &orientation.m11,
                      &orientation.m12, &orientation.m20, &orientation.m21, &orientation.m22})
        getRecordField(bytes, offset, *v);
    getRecordField(bytes, offset, resetRequest);
    getRecordField(bytes, offset, timeStamp);
}

int32_t Attitude_Data::serializedResetRequest(const unsigned char* serialized) {
    // 9 * 8 = 72, so the request fills bytes 72 to 75 and the time stamp 76 to 79. No length is
    // checked here; the caller must have done so.
    int offset = 9 * static_cast<int>(sizeof(double));  // behind the matrix
    int32_t request = NO_RESET;
    getRecordField(serialized, offset, request);
    return request;
}

void Attitude_Data::print() {
    orientation.print();
    std::cout << "timeStamp: " << timeStamp << std::endl;
    switch (resetRequest) {
        case RESET_TO_UNIT_MATRICES:
            std::cout << "Reset to Unit Matrices" << std::endl;
            break;
        case RESET_INSTALLATION_MATRIX:
            std::cout << "Reset Installation Matrix" << std::endl;
            break;
        case RESET_ORIENTATION_MATRIX:
            std::cout << "Reset Orientation Matrix" << std::endl;
            break;
        // Values outside the enum end up here too, as deserialize stores whatever number the form
        // carries.
        default:
            std::cout << "No Reset" << std::endl;
            break;
    }
}
