################################################################################
# Automatically-generated file.Do not edit!
################################################################################

# Add inputs and outputs from these tool invocations to the build variables
CPP_SRCS += \
../BaseTypeSupport.cpp \
../Base.cpp \
../Shapes.cpp \
../ShapesTypeSupport.cpp \
../Shapes_publication.cpp 

OBJS += \
./BaseTypeSupport.o \
./Base.o \
./Shapes.o \
./ShapesTypeSupport.o \
./Shapes_publication.o 

CPP_DEPS += \
./BaseTypeSupport.d \
./Base.d \
./Shapes.d \
./ShapesTypeSupport.d \
./Shapes_publication.d 


# Each subdirectory must supply rules for building sources it contributes
%.o: ../%.cpp
	@echo 'Building file: $<'
	@echo 'Invoking: GCC C++ Compiler'
	g++ -D_QNDDSCPPINTERFACE -I/usr/QNDDS/include/CPlusPlusInterface -I/usr/QNDDS/include/QNDDSCoreInterface -O0 -g3 -Wall -c -fmessage-length=0 -MMD -MP -MF"$(@:%.o=%.d)" -MT"$(@:%.o=%.d)" -o "$@" "$<"
	@echo 'Finished building: $<'
	@echo ' '