classdef Child

    methods (Static)
        function typeSupportInst = GetTypeSupport()
            typeSupportInst = ChildMex('t');
        end
    end

    methods (Static)
        % 参数1：由SubTopic函数调用返回的数据读者
        % 参数2：等待时间。单位为ms，需要使用int32强制转换
        % 参数3：数据接收模式。0为同步等待模式，1为异步消息模式。需要使用int32强制转换
        % 在异步消息模式下，会强制处理所有收到的数据。因此，如果处理所收到的数据的速度低于发送的速度，可能会取出过时数据；
        % 在同步等待模式下，每次调用会直接拿到最新数据（可以获取的数据取决于dr qos中history的值），意味着中间有很多数据会丢失。
        function [ret, sample] = Recv(reader, waitms, mode)
            [ret, sample] = ChildMex('r', reader, waitms, mode);
            if ret == 0
                sample = Child.ChildFromC(sample);

            end
        end
    end

    methods (Static)
        function ret = Send(writer, sample)
            sample = Child.ChildToC(sample);

            ret = ChildMex('s', writer, sample);
        end
    end

    methods (Static)
        function ret = Delete(reader)
            ret = ChildMex('d', reader);
        end
    end

    methods (Static)
        function sample = ChildFromC(sample)
            for i = 1:length(sample)
                % string，需要从char数组转为string
                sample(i).tag = string(sample(i).tag);
                sample(i).inner = Inner.InnerFromC(sample(i).inner);                sample(i).more = Inner.InnerFromC(sample(i).more);            end
        end
    end
    methods (Static)
        function sample = ChildToC(sample)
            for i = 1:length(sample)
                if ~ischar(sample(i).tag)
                    sample(i).tag = char(sample(i).tag);
                end
                sample(i).inner = Inner.InnerToC(sample(i).inner);                sample(i).more = Inner.InnerToC(sample(i).more);            end
        end
    end
end

