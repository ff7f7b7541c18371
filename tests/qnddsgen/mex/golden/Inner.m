classdef Inner

    methods (Static)
        function sample = InnerFromC(sample)
            for i = 1:length(sample)
            end
        end
    end
    methods (Static)
        function sample = InnerToC(sample)
            for i = 1:length(sample)
            end
        end
    end
end

