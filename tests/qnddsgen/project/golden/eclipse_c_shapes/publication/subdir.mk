################################################################################
# Automatically - generated file.Do not edit!
################################################################################

# Add inputs and outputs from these tool invocations to the build variables
C_SRCS += \
../BaseDataReader.c \
../BaseDataWriter.c \
../BaseTypeSupport.c \
../Base.c \
../Shapes.c \
../ShapesDataReader.c \
../ShapesDataWriter.c \
../ShapesTypeSupport.c \
../Shapes_publication.c 

OBJS += \
./BaseDataReader.o \
./BaseDataWriter.o \
./BaseTypeSupport.o \
./Base.o \
./Shapes.o \
./ShapesDataReader.o \
./ShapesDataWriter.o \
./ShapesTypeSupport.o \
./Shapes_publication.o 

C_DEPS += \
./BaseDataReader.d \
./BaseDataWriter.d \
./BaseTypeSupport.d \
./Base.d \
./Shapes.d \
./ShapesDataReader.d \
./ShapesDataWriter.d \
./ShapesTypeSupport.d \
./Shapes_publication.d 


# Each subdirectory must supply rules for building sources it contributes
%.o: ../%.c
	@echo 'Building file: $<'
	@echo 'Invoking: GCC C Compiler'
	gcc -std=c11 -I/usr/QNDDS/include/CInterface -I/usr/QNDDS/include/QNDDSCoreInterface -O0 -g3 -Wall -c -fmessage-length=0 -MMD -MP -MF"$(@:%.o=%.d)" -MT"$(@:%.o=%.d)" -o "$@" "$<"
	@echo 'Finished building: $<'
	@echo ' '


